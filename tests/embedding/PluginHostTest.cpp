// Hosts of the plug-in module in one process: they share one load of it, its class registered
// with the scene once, and the last of them to go shuts the module down.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "embedding/NamedParams.h"
#include "embedding/PluginHost.h"
#include "host/ClassDesc.h"
#include "host/ParamBlockDesc.h"
#include "host/Reference.h"
#include "tests/support/TestHost.h"

namespace {

using PluginHosts = qs_test::HostTest;

TEST_F(PluginHosts, ShareOneLoadOfTheModuleAndTheLastShutsItDown) {
    std::string error;
    auto first = std::make_unique<quillstream::PluginHost>();
    ASSERT_TRUE(first->Load(error)) << error;
    ClassDesc2* cd = first->Class();
    ASSERT_NE(cd, nullptr);
    const SClass_ID super = cd->SuperClassID();
    const Class_ID id = cd->ClassID();
    {
        quillstream::PluginHost second;
        ASSERT_TRUE(second.Load(error)) << error;
        EXPECT_EQ(second.Class(), cd);

        // Another module while this one is loaded would be a second class of the same name.
        quillstream::PluginHost other;
        EXPECT_FALSE(other.Load(error, L"elsewhere/QuillstreamReader.module"));
        EXPECT_NE(error.find("is loaded already"), std::string::npos) << error;
        EXPECT_EQ(other.Class(), nullptr);
    }
    // The first host's class still makes objects once the second host has gone.
    EXPECT_EQ(host().GetScene().FindClass(super, id), cd);
    auto* object = static_cast<Animatable*>(cd->Create(FALSE));
    ASSERT_NE(object, nullptr);
    object->DeleteThis();

    first.reset();
    EXPECT_EQ(host().GetScene().FindClass(super, id), nullptr);
    // Loaded again from scratch after the last host went.
    quillstream::PluginHost again;
    ASSERT_TRUE(again.Load(error)) << error;
    EXPECT_NE(host().GetScene().FindClass(super, id), nullptr);
}

// The parameters a host shows and checks before any object exists: names, types and ranges as
// the class publishes them.
TEST_F(PluginHosts, ReadParametersFromTheDescriptorTheClassPublishes) {
    quillstream::PluginHost module;
    std::string error;
    ASSERT_TRUE(module.Load(error)) << error;
    const ParamDef* strength = quillstream::FindPublishedParam(*module.Class(), "strength");
    ASSERT_NE(strength, nullptr);
    EXPECT_EQ(strength->type, TYPE_FLOAT);
    ASSERT_TRUE(strength->range);
    EXPECT_LT(strength->range->min, strength->range->max);
    const ParamDef* offset = quillstream::FindPublishedParam(*module.Class(), "frameOffset");
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->type, TYPE_INT);
    EXPECT_EQ(quillstream::FindPublishedParam(*module.Class(), "Strength"), nullptr);
    EXPECT_EQ(quillstream::FindPublishedParam(*module.Class(), "noSuchParameter"), nullptr);
}

}  // namespace
