// The work each scene fuzz input gets, shared by the libFuzzer target and the regression test.
#pragma once

#include <cstddef>
#include <cstdint>

// Any bytes as a scene file opened in the host core with the plug-in's class known: a
// scene that opens must save and open again; nothing may crash, leak or read out of bounds.
void FuzzSceneBytes(const std::uint8_t* data, std::size_t size);
