// The work each cache fuzz input gets, shared by the libFuzzer targets and the regression
// tests that replay every input a fuzzer ever crashed on.
#pragma once

#include <cstddef>
#include <cstdint>

// The whole reading path: the file summary, the load, every sample read on demand, mesh
// builds at a few times.
void FuzzCacheBytes(const std::uint8_t* data, std::size_t size);

// The full check; and a file it finds no error in must load, and every one of its samples must
// be retrieved and build a mesh (a sample the check passes and the reader refuses stops the
// fuzzer).
void FuzzCheckBytes(const std::uint8_t* data, std::size_t size);
