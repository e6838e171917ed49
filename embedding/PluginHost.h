// The host of the plug-in: it loads the module at run time, initialises it, makes its class
// known to the scene, and shuts it down again. Objects are created only through the module's
// class descriptor.
#pragma once

#include <string>

#include "host/Platform.h"

class ClassDesc2;

namespace quillstream {

// Where the module is looked for, in order: beside the program, in ../lib/quillstream of an
// installed tree, and where the build tree put it.
std::wstring FindPluginModule();

class PluginHost {
public:
    PluginHost() = default;
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // Loads and initialises the module FindPluginModule finds, or the one at `path`. False with
    // `error` set when it cannot be. Hosts alive at the same time share one loaded module (of
    // one path): the last of them shuts it down.
    bool Load(std::string& error);
    bool Load(std::string& error, const std::wstring& path);
    // The module's one class; null before Load.
    ClassDesc2* Class() const { return class_; }

private:
    ClassDesc2* class_ = nullptr;
};

}  // namespace quillstream
