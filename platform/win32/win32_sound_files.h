// The bytes of the sound files the game names (".\\voice\\heya.mp3").
#pragma once

#include <cstdint>
#include <vector>

// Reads the file `path` (UTF-8) names. A relative one is read from the
// working folder, where a player may put voices of their own; else from the
// exe's folder (a shortcut whose "Start in" is another folder); else from
// the copy the exe carries (the exe alone, say opened inside its zip, which
// copies it to a folder of its own). A file found in a folder is the one
// read, broken or not. False when none is there, or it cannot be read.
bool ReadSoundFile(const char* path, std::vector<std::uint8_t>& bytes);
