// Published function interfaces: how a plug-in offers functions to the host's scripting
// language. A descriptor names the interface and lists its functions by id, name, argument
// types and result type; the interface dispatches a call by function id with its arguments in
// order and stores a typed result. A script host finds a function by name in the descriptor.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ParamType.h"
#include "Reference.h"
#include "Time.h"
#include "WinTypes.h"

class ClassDesc2;
class INode;

namespace MaxSDK {

class ArrayIndexError : public std::out_of_range {
public:
    ArrayIndexError()
        : std::out_of_range(
              "Argument index out of bounds, passed into a MaxSDK::Array::operator[]") {}
};

// A growable array whose indexing outside its items raises ArrayIndexError.
template <class T>
class Array {
public:
    size_t length() const { return items_.size(); }
    void append(T item) { items_.push_back(std::move(item)); }
    T& operator[](size_t i) {
        if (i >= items_.size())
            throw ArrayIndexError();
        return items_[i];
    }
    const T& operator[](size_t i) const {
        if (i >= items_.size())
            throw ArrayIndexError();
        return items_[i];
    }

private:
    std::vector<T> items_;
};

}  // namespace MaxSDK

using FunctionID = int;
constexpr FunctionID FP_NO_FUNCTION = -1;

// Results of a dispatch.
using FPStatus = int;
constexpr FPStatus FPS_OK = 1;
constexpr FPStatus FPS_NO_SUCH_FUNCTION = -1;

// Interface kinds (descriptor flags).
constexpr ULONG FP_MIXIN = 0x2;

// One typed value: an argument or a result.
struct FPValue {
    ParamType2 type = TYPE_VOID;
    int i = 0;  // int, BOOL, index and time values
    INode* n = nullptr;

    void Load(ParamType2 t, int value) {
        type = t;
        i = value;
        n = nullptr;
    }
    void LoadNode(INode* node) {
        type = TYPE_INODE;
        i = 0;
        n = node;
    }
};

// A call's arguments, in the order the function declares them.
struct FPParams {
    MaxSDK::Array<FPValue> params;
};

struct FPParamDef {
    std::wstring internalName;
    ParamType2 type = TYPE_INT;
};

struct FPFunctionDef {
    FunctionID id = FP_NO_FUNCTION;
    std::wstring internalName;
    ParamType2 resultType = TYPE_VOID;
    std::vector<FPParamDef> params;
};

// The static description of a published interface, registered with its class descriptor.
class FPInterfaceDesc : public BaseInterface {
public:
    // Registers itself with `cd` when one is given.
    FPInterfaceDesc(Interface_ID id, std::wstring internalName, ClassDesc2* cd, ULONG flags,
                    std::vector<FPFunctionDef> functions);

    Interface_ID GetID() override { return id_; }
    const std::wstring& InternalName() const { return internalName_; }
    ULONG Flags() const { return flags_; }
    const std::vector<FPFunctionDef>& Functions() const { return functions_; }
    // Null when there is no such function. Names are compared without regard to case, as the
    // scripting language compares them.
    const FPFunctionDef* GetFnDef(FunctionID id) const;
    const FPFunctionDef* GetFnDef(const std::wstring& name) const;
    FunctionID FindFn(const std::wstring& name) const;

private:
    Interface_ID id_;
    std::wstring internalName_;
    ULONG flags_;
    std::vector<FPFunctionDef> functions_;
};

// A published interface: its descriptor and dispatch by function id.
class FPInterface : public BaseInterface {
public:
    virtual FPInterfaceDesc* GetDesc() = 0;
    Interface_ID GetID() override { return GetDesc()->GetID(); }
    // Runs function `fid` at time t with `p` (may be null for none); stores the result in
    // `result`. FPS_OK, or FPS_NO_SUCH_FUNCTION for an id the interface does not have. A call
    // with fewer arguments than the function declares raises MaxSDK::ArrayIndexError.
    virtual FPStatus Invoke(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) = 0;
};

// An interface the object itself implements.
class FPMixinInterface : public FPInterface {};
