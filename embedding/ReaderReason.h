// Why the library's reader refuses a cache, in the words `info` and `check` use, for the
// commands that load through the plug-in: the plug-in itself says only that a file error
// occurred, and a pipeline needs to know which.
#pragma once

#include <cstdint>
#include <string>

namespace quillstream {

// The sentence after "<path>" saying why the reader refuses `path` (UTF-8): the summary's
// refusal, else the fault the full load meets (": the file ends inside a sample record");
// empty when the file loads here.
std::string LoadRefusal(const std::string& path, bool maintainFrameRate);

// Why the sample at `index` of the cache `path` could not be built (" could not be read: a
// frame file of the set is missing", " could not be built: face indices reach vertex 98 of 9
// vertices"), to follow "the sample of entry N".
std::string SampleRefusal(const std::string& path, std::int32_t index, bool maintainFrameRate);

}  // namespace quillstream
