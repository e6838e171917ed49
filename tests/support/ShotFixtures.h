// Small shots as other tools hand them over, for the converter's tests: OBJ text, PC2 and MDD
// bytes built here so that each bad input is one small change to a good one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Point3.h"

namespace qs_test {

// A quad and a triangle over five vertices, with texture coordinates and a smoothing group.
std::string QuadAndTriangleObj();
// `samples` samples of `points` positions, each different from every other.
std::vector<std::vector<Point3>> MovingPoints(int points, int samples);

// A PC2 file: the header (version 1, start frame, frames per sample) and the samples.
std::vector<unsigned char> Pc2Bytes(const std::vector<std::vector<Point3>>& samples,
                                    float startFrame = 1, float framesPerSample = 1,
                                    std::uint32_t points = 0xFFFFFFFF);
// An MDD file: big-endian frame and point counts, a time for each frame, the samples.
std::vector<unsigned char> MddBytes(const std::vector<std::vector<Point3>>& samples,
                                    const std::vector<float>& times);
// Times of `frames` frames `fps` apart from 0, as exporters write them.
std::vector<float> FrameTimes(int frames, double fps);

// Writes `bytes` to the test's scratch folder; returns the path as UTF-8.
std::string WriteScratchFile(const std::string& name, const std::string& bytes);
std::string WriteScratchFile(const std::string& name, const std::vector<unsigned char>& bytes);

}  // namespace qs_test
