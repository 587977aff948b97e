// The desktop program's options: answered without starting the game.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Taking a vector lets a test write its arguments as a braced list, with {} for none.
CommandLineAnswer Read(const std::vector<const char*>& arguments) {
  return ReadCommandLine(arguments);
}

TEST(CommandLine, NoArgumentStartsTheGame) {
  const CommandLineAnswer answer = Read({});
  EXPECT_TRUE(answer.startsTheGame);
  EXPECT_TRUE(answer.standardOutput.empty());
  EXPECT_TRUE(answer.standardError.empty());
}

struct Case {
  const char* name;
  std::vector<const char*> arguments;
  int exitStatus;
  const char* printedToStandardOutput;  // the start of it; nullptr: nothing
  const char* printedToStandardError;
};

class CommandLineOptions : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineOptions, AnswerWithoutStartingTheGame) {
  const Case& expected = GetParam();
  const CommandLineAnswer answer = Read(expected.arguments);
  EXPECT_FALSE(answer.startsTheGame);
  EXPECT_EQ(answer.exitStatus, expected.exitStatus);
  // Checks one output stream. A null start demands silence; otherwise only the beginning is
  // compared, and the final newline shows that the text ends with a complete line.
  const auto printed = [](std::string_view text, const char* start) {
    if (start == nullptr) {
      EXPECT_TRUE(text.empty()) << text;
    } else {
      EXPECT_TRUE(text.starts_with(start)) << text;
      EXPECT_TRUE(text.ends_with("\n")) << text;
    }
  };
  printed(answer.standardOutput, expected.printedToStandardOutput);
  printed(answer.standardError, expected.printedToStandardError);
}

// The Version case keeps a pointer into this string, so it must outlive the cases, which a
// namespace-scope object does.
const std::string kVersionLine = std::string("quimbleroo ") + QUIMBLEROO_VERSION + "\n";

// The order of arguments does not decide the answer: --help wins though it comes after --version,
// and one unknown argument turns a valid --version into status 2 with nothing on standard output.
INSTANTIATE_TEST_SUITE_P(
    , CommandLineOptions,
    ::testing::Values(
        Case{"Version", {"--version"}, 0, kVersionLine.c_str(), nullptr},
        Case{"Help", {"--help"}, 0, "Usage: quimbleroo [--help | --version]\n", nullptr},
        Case{"HelpWinsOverVersion", {"--version", "--help"}, 0, "Usage: ", nullptr},
        Case{"UnknownOption", {"--fullscreen"}, 2, nullptr, "Usage: "},
        Case{"ShortOptionsAreUnknown", {"-v"}, 2, nullptr, "Usage: "},
        Case{"AnOperand", {"voice/heya.mp3"}, 2, nullptr, "Usage: "},
        Case{"AnEmptyArgument", {""}, 2, nullptr, "Usage: "},
        Case{"AnUnknownOneAfterAKnownOne", {"--version", "--bogus"}, 2, nullptr, "Usage: "}),
    [](const ::testing::TestParamInfo<Case>& test) { return test.param.name; });

// Compares the whole output, because the table above would also accept further lines after the
// version line.
TEST(CommandLine, TheVersionLineIsTheProgramsNameAndVersionAlone) {
  EXPECT_EQ(Read({"--version"}).standardOutput, kVersionLine);
}

}  // namespace
