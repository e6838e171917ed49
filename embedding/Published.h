// Reaching an object's published function interface as a script host does: by the interface's
// name among those its class registered.
#pragma once

#include <string>

class Animatable;
class ClassDesc2;
class FPInterface;

namespace quillstream {

// The interface named `name` (compared exactly) that the object answers; null when none.
FPInterface* FindPublishedInterface(ClassDesc2& cd, Animatable& object, const std::wstring& name);

}  // namespace quillstream
