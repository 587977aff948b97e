#!/usr/bin/env bash
# Runs some of the kit's tests on SDL's OpenGL renderer (Mesa's, in a virtual
# X server), where texts are drawn by another path than on the software one:
#   on_opengl.sh KIT_TESTS GTEST_FILTER
# shellcheck source-path=SCRIPTDIR source=../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"
start_xvfb 1366x768
QUIMBLEROO_KIT_TEST_VIDEO=x11 SDL_RENDER_DRIVER=opengl "$1" --gtest_filter="$2"
