// The work each script fuzz input gets, shared by the libFuzzer target and the regression test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Turns any bytes into a hostile console script (see GenerateScript) and runs it through the
// console with the plug-in's class, pictures written now and then: nothing may crash, leak,
// read freed memory or throw out of the console. With QS_SCRIPT_FUZZ_PRINT set in the
// environment the script is printed to stderr first.
void FuzzScriptBytes(const std::uint8_t* data, std::size_t size);

// The script the bytes stand for: each statement's kind, words and values are chosen by the
// next bytes from the console's statements, the plug-in's parameters, functions, rollouts and
// controls, and values at and beyond every edge (long and non-UTF-8 names, quotes, numbers out
// of range, relative and missing files); some lines are the bytes themselves.
std::string GenerateScript(const std::uint8_t* data, std::size_t size);
