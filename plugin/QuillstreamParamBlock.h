// The object's parameter block descriptor "QuillstreamParameters" and the creation of a
// block from it.
#pragma once

#include <memory>

#include "host/ParamBlock.h"
#include "host/ParamBlockDesc.h"
#include "plugin/ParamIds.h"

// The single descriptor of the library, built on first use and registered with the class
// descriptor.
ParamBlockDesc2& GetQuillstreamParamBlockDesc();

// A new block with every parameter at its default and no owner (tests of the block itself;
// objects get theirs from the class descriptor).
std::unique_ptr<IParamBlock2> CreateQuillstreamParamBlock();
