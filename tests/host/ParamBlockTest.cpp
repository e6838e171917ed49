// The per-object store: change notification, typed reads and writes, animated parameters,
// node tables.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plugin/QuillstreamParamBlock.h"

namespace {

// Holds a block as its reference 0 and records each change message with the id the block
// names at that moment.
class RecordingOwner : public ReferenceMaker {
public:
    // One change message: the id passed on to the reaction and the block's LastNotifyParamID, both
    // read before the reaction runs.
    struct Seen {
        ParamID id;
        ParamID lastNotify;
    };
    // Becomes the block's owner by taking it as reference 0; the stored pointer arrives through
    // SetReference.
    void Hold(IParamBlock2* block) { ReplaceReference(0, block); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return block_; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle target, PartID&, RefMessage message,
                               BOOL) override {
        // Only change messages from the held block are recorded; anything else is acknowledged and
        // ignored.
        if (message != REFMSG_CHANGE || target != block_)
            return REF_SUCCEED;
        const ParamID id = block_->LastNotifyParamID();
        // Recorded before react runs, so a write made by the reaction is recorded after this entry
        // and cannot alter it.
        seen.push_back({id, block_->LastNotifyParamID()});
        if (react)
            react(*block_, id);
        return REF_SUCCEED;
    }
    std::vector<Seen> seen;
    std::function<void(IParamBlock2&, ParamID)> react;

protected:
    void SetReference(int, RefTargetHandle target) override {
        block_ = static_cast<IParamBlock2*>(target);
    }

private:
    IParamBlock2* block_ = nullptr;
};

class ParamBlockTest : public ::testing::Test {
protected:
    // pb is declared after owner, so it exists before this body runs and is destroyed before its
    // owner.
    ParamBlockTest() { owner.Hold(pb.get()); }
    RecordingOwner owner;
    std::unique_ptr<IParamBlock2> pb = CreateQuillstreamParamBlock();
};

}  // namespace

TEST_F(ParamBlockTest, EveryWriteNotifiesTheOwnerInsideTheCallWithTheNewValue) {
    INode node(L"Box01");
    struct Case {
        const char* what;
        ParamID id;
        std::function<BOOL(IParamBlock2&)> write;
        std::function<bool(IParamBlock2&)> newValueVisible;
    } cases[] = {
        {"int", pb_frameOffset, [](IParamBlock2& b) { return b.SetValue(pb_frameOffset, 0, 10); },
         [](IParamBlock2& b) { return b.GetInt(pb_frameOffset) == 10; }},
        {"float", pb_radius, [](IParamBlock2& b) { return b.SetValue(pb_radius, 0, 7.5f); },
         [](IParamBlock2& b) { return b.GetFloat(pb_radius) == 7.5f; }},
        {"string", pb_filename,
         [](IParamBlock2& b) { return b.SetValue(pb_filename, 0, L"C:\\caches\\wave.hmf"); },
         [](IParamBlock2& b) {
             return std::wstring(b.GetStr(pb_filename)) == L"C:\\caches\\wave.hmf";
         }},
        {"animated", pb_strength, [](IParamBlock2& b) { return b.SetValue(pb_strength, 0, 2.0f); },
         [](IParamBlock2& b) { return b.GetFloat(pb_strength, 500) == 2.0f; }},
        {"key", pb_frameScale, [](IParamBlock2& b) { return b.SetKey(pb_frameScale, 160, 0.5f); },
         [](IParamBlock2& b) { return b.GetController(pb_frameScale)->NumKeys() == 1; }},
        {"append", pb_nodeList,
         [&node](IParamBlock2& b) { return b.Append(pb_nodeList, &node) == 0 ? TRUE : FALSE; },
         [&node](IParamBlock2& b) { return b.GetINode(pb_nodeList, 0, 0) == &node; }},
        {"delete", pb_nodeList,
         [](IParamBlock2& b) { return b.Delete(pb_nodeList, 0, 1) == 1 ? TRUE : FALSE; },
         [](IParamBlock2& b) { return b.Count(pb_nodeList) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner.seen.clear();
        bool visible = false;
        // The check runs inside the change message, so it only passes if the block stored the
        // value before notifying.
        owner.react = [&](IParamBlock2& b, ParamID) { visible = c.newValueVisible(b); };
        EXPECT_TRUE(c.write(*pb));
        // Each write sends exactly one change message, naming the parameter written.
        ASSERT_EQ(owner.seen.size(), 1u);
        EXPECT_EQ(owner.seen[0].id, c.id);
        EXPECT_EQ(owner.seen[0].lastNotify, c.id);
        EXPECT_TRUE(visible) << "the reaction ran before the value was stored";
        EXPECT_EQ(pb->LastNotifyParamID(), c.id);
    }
}

TEST_F(ParamBlockTest, WriteInsideAReactionLeavesTheOuterIdInPlace) {
    ParamID afterNested = -1;
    owner.react = [&](IParamBlock2& b, ParamID id) {
        if (id != pb_filename)
            return;
        b.SetValue(pb_notes, 0, L"set by the reaction");
        // Read after the nested write has returned: the block must restore the outer id rather
        // than leave pb_notes.
        afterNested = b.LastNotifyParamID();
    };
    pb->SetValue(pb_filename, 0, L"wave.hmf");
    // The outer message is recorded first and the nested one second.
    ASSERT_EQ(owner.seen.size(), 2u);
    EXPECT_EQ(owner.seen[1].id, pb_notes);
    EXPECT_EQ(afterNested, pb_filename);
    EXPECT_EQ(pb->LastNotifyParamID(), pb_filename);
}

TEST_F(ParamBlockTest, ValuesAreKeptAsWrittenOutsideTheirRange) {
    // Ranges bind the spinners; scripts reach the store unclamped and the object copes.
    pb->SetValue(pb_strengthType, 0, 5);
    pb->SetValue(pb_timeType, 0, -1);
    pb->SetValue(pb_frameScale, 0, -3.0f);
    pb->SetValue(pb_showEveryNFrames, 0, 0);
    pb->SetValue(pb_showGizmo, 0, 7);
    EXPECT_EQ(pb->GetInt(pb_strengthType), 5);
    EXPECT_EQ(pb->GetInt(pb_timeType), -1);
    EXPECT_EQ(pb->GetFloat(pb_frameScale), -3.0f);
    EXPECT_EQ(pb->GetTimeValue(pb_showEveryNFrames), 0);
    EXPECT_EQ(pb->GetInt(pb_showGizmo), 7);
}

TEST_F(ParamBlockTest, MismatchedTypesAndUnknownIdsFailWithoutTouchingAnything) {
    // An id the block has no parameter for.
    const ParamID unused = 4;
    float f = -1.0f;
    int i = -1;
    Interval valid = FOREVER;
    // Reads with the wrong type fail: an int parameter read as float, a float parameter read as
    // int, and a string read as int; the targets keep their -1.
    EXPECT_FALSE(pb->GetValue(pb_samples, 0, f, valid));
    EXPECT_FALSE(pb->GetValue(pb_radius, 0, i, valid));
    EXPECT_FALSE(pb->GetValue(unused, 0, i, valid));
    EXPECT_FALSE(pb->GetValue(pb_filename, 0, i, valid));
    EXPECT_EQ(f, -1.0f);
    EXPECT_EQ(i, -1);

    EXPECT_FALSE(pb->SetValue(pb_samples, 0, 2.5f));
    EXPECT_FALSE(pb->SetValue(pb_radius, 0, L"text"));
    EXPECT_FALSE(pb->SetValue(pb_filename, 0, 3));
    EXPECT_FALSE(pb->SetValue(unused, 0, 3));
    EXPECT_FALSE(pb->SetKey(pb_radius, 0, 1.0f));  // not animatable
    EXPECT_EQ(pb->Append(pb_radius, nullptr), -1);
    // None of the refused writes notified the owner or set the last id, which still holds its
    // starting -1.
    EXPECT_TRUE(owner.seen.empty());
    EXPECT_EQ(pb->LastNotifyParamID(), -1);

    // Reads of a string from an unknown id or a non-string parameter give an empty string rather
    // than null.
    EXPECT_STREQ(pb->GetStr(unused), L"");
    EXPECT_STREQ(pb->GetStr(pb_radius), L"");
    EXPECT_EQ(pb->Count(unused), 0);
    EXPECT_EQ(pb->GetController(pb_radius), nullptr);

    // A whole number may be written to a float parameter.
    EXPECT_TRUE(pb->SetValue(pb_radius, 0, 4));
    EXPECT_EQ(pb->GetFloat(pb_radius), 4.0f);
}

TEST_F(ParamBlockTest, StringsAreCopiedAndNullReadsBackEmpty) {
    std::wstring path = L"D:\\shots\\a.hmf";
    pb->SetValue(pb_filename, 0, path.c_str());
    // Changing the caller's buffer afterwards must not show in the stored value.
    path[0] = L'X';
    EXPECT_STREQ(pb->GetStr(pb_filename), L"D:\\shots\\a.hmf");
    pb->SetValue(pb_filename, 0, static_cast<const wchar_t*>(nullptr));
    // A null write is stored as an empty string and is never read back as null.
    ASSERT_NE(pb->GetStr(pb_filename), nullptr);
    EXPECT_STREQ(pb->GetStr(pb_filename), L"");
}

TEST_F(ParamBlockTest, NodeTablesAppendGetAndDeleteIndependently) {
    INode a(L"A"), b(L"B"), c(L"C");
    // Append returns the index of the new entry.
    EXPECT_EQ(pb->Append(pb_nodeList, &a), 0);
    EXPECT_EQ(pb->Append(pb_nodeList, &b), 1);
    EXPECT_EQ(pb->Append(pb_nodeList, &c), 2);
    // Each node table counts from 0 on its own.
    EXPECT_EQ(pb->Append(pb_pfEventList, &c), 0);
    EXPECT_EQ(pb->Count(pb_nodeList), 3);
    EXPECT_EQ(pb->Count(pb_pfEventList), 1);

    // Delete(id, start, count) returns how many entries were removed; the entries after them move
    // down, so C is now at index 1.
    EXPECT_EQ(pb->Delete(pb_nodeList, 1, 1), 1);
    EXPECT_EQ(pb->Count(pb_nodeList), 2);
    EXPECT_EQ(pb->GetINode(pb_nodeList, 0, 0), &a);
    EXPECT_EQ(pb->GetINode(pb_nodeList, 0, 1), &c);
    EXPECT_STREQ(pb->GetINode(pb_nodeList, 0, 1)->GetName(), L"C");
    EXPECT_EQ(pb->GetINode(pb_pfEventList, 0, 0), &c);

    // Outside the table: nothing read, nothing removed, nobody told.
    owner.seen.clear();
    EXPECT_EQ(pb->GetINode(pb_nodeList, 0, 2), nullptr);
    EXPECT_EQ(pb->GetINode(pb_nodeList, 0, -1), nullptr);
    // A start at or past the end removes nothing and returns 0.
    EXPECT_EQ(pb->Delete(pb_nodeList, 2, 1), 0);
    EXPECT_EQ(pb->Delete(pb_nodeList, -1, 1), 0);
    EXPECT_TRUE(owner.seen.empty());
    EXPECT_EQ(pb->Count(pb_nodeList), 2);
}

TEST_F(ParamBlockTest, AnimatedParametersReadAtTheirTimeAndNarrowValidity) {
    // Without keys a write at any time sets the value for all time.
    pb->SetValue(pb_strength, 3200, 4.0f);
    Interval valid = FOREVER;
    float f = 0;
    ASSERT_TRUE(pb->GetValue(pb_strength, -9600, f, valid));
    EXPECT_EQ(f, 4.0f);
    EXPECT_EQ(valid, FOREVER);

    // Scale 1.0 up to frame 10, 0.0 from frame 11 (160 ticks a frame).
    pb->SetKey(pb_frameScale, 10 * 160, 1.0f);
    pb->SetKey(pb_frameScale, 11 * 160, 0.0f);
    pb->SetKey(pb_frameTrackview, 0, 0);
    pb->SetKey(pb_frameTrackview, 3, 1);
    struct Case {
        ParamID id;
        TimeValue t;
        float value;
        Interval valid;
    } cases[] = {
        {pb_frameScale, 0, 1.0f, Interval(TIME_NegInfinity, 1600)},
        {pb_frameScale, 1600, 1.0f, Interval(1600, 1600)},
        {pb_frameScale, 1680, 0.5f, Interval(1680, 1680)},
        {pb_frameScale, 1760, 0.0f, Interval(1760, 1760)},
        {pb_frameScale, 16000, 0.0f, Interval(1760, TIME_PosInfinity)},
    };
    // Before the first key the value holds from negative infinity up to that key, after the last
    // key it holds to positive infinity, and between keys (1680 lies halfway, giving 0.5) it is
    // valid only at the instant read.
    for (const Case& c : cases) {
        Interval v = FOREVER;
        ASSERT_TRUE(pb->GetValue(c.id, c.t, f, v));
        EXPECT_EQ(f, c.value) << c.t;
        EXPECT_EQ(v, c.valid) << c.t;
    }
    // Time values between keys come back as whole ticks, nearest first.
    EXPECT_EQ(pb->GetTimeValue(pb_frameTrackview, 1), 0);
    EXPECT_EQ(pb->GetTimeValue(pb_frameTrackview, 2), 1);

    // Plain parameters ignore time and never narrow.
    valid = Interval(5, 9);
    int i = 0;
    ASSERT_TRUE(pb->GetValue(pb_frameOffset, 7, i, valid));
    EXPECT_EQ(valid, Interval(5, 9));

    // The block's validity is that of every animated parameter at once.
    EXPECT_EQ(pb->GetValidity(-50), Interval(TIME_NegInfinity, 0));
    EXPECT_EQ(pb->GetValidity(100), Interval(3, 1600));
    EXPECT_EQ(pb->GetValidity(1700), Interval(1700, 1700));

    // Once keyed, a write keys the time written and leaves other times alone.
    pb->SetValue(pb_frameScale, 20 * 160, 2.0f);
    // Tick 3200 adds a third key after the two at 1600 and 1760; frame 30 lies past it and reads
    // 2.0.
    EXPECT_EQ(pb->GetController(pb_frameScale)->NumKeys(), 3);
    EXPECT_EQ(pb->GetFloat(pb_frameScale, 0), 1.0f);
    EXPECT_EQ(pb->GetFloat(pb_frameScale, 30 * 160), 2.0f);
}

TEST_F(ParamBlockTest, CloneCopiesValuesButNotTheirStorage) {
    INode a(L"A");
    pb->SetValue(pb_filename, 0, L"wave.hmf");
    pb->SetKey(pb_frameScale, 0, 1.0f);
    pb->Append(pb_nodeList, &a);

    RecordingOwner cloneOwner;
    RemapDir remap;
    // Clone returns the copy as a reference target, so it is cast back here and owned by the
    // unique_ptr.
    std::unique_ptr<IParamBlock2> copy(static_cast<IParamBlock2*>(pb->Clone(remap)));
    cloneOwner.Hold(copy.get());
    // Taking the copy as a reference sends no change message, and it makes cloneOwner the copy's
    // owner.
    EXPECT_TRUE(cloneOwner.seen.empty());
    EXPECT_EQ(copy->GetOwner(), &cloneOwner);
    EXPECT_STREQ(copy->GetStr(pb_filename), L"wave.hmf");
    // Node entries point to the same node; only the tables themselves are separate.
    EXPECT_EQ(copy->GetINode(pb_nodeList, 0, 0), &a);

    copy->SetKey(pb_frameScale, 160, 3.0f);
    copy->SetValue(pb_filename, 0, L"other.hmf");
    copy->Delete(pb_nodeList, 0, 1);
    // The three writes to the copy leave the original's key count, string and table as they were,
    // and each write reached only the copy's owner.
    EXPECT_EQ(pb->GetController(pb_frameScale)->NumKeys(), 1);
    EXPECT_STREQ(pb->GetStr(pb_filename), L"wave.hmf");
    EXPECT_EQ(pb->Count(pb_nodeList), 1);
    EXPECT_EQ(cloneOwner.seen.size(), 3u);
}
