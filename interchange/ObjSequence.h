// A numbered sequence of OBJ files named by a pattern whose run of '#' stands for the frame
// number ("shot_####.obj" finds shot_0001.obj, shot_0002.obj, ...): the files found, in
// number order, with no number missing or named twice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ReadStatus.h"

namespace interchange {

struct SequenceFile {
    std::int64_t number = 0;
    std::string path;  // UTF-8
};

// True when the file name part of `path` holds a '#'.
bool IsSequencePattern(const std::string& path);

// Lists the folder of `pattern` for names that have digits where the pattern has its '#' run.
ReadStatus FindSequence(const std::string& pattern, std::vector<SequenceFile>& files);

}  // namespace interchange
