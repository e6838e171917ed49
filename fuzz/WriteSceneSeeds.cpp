// Writes the seed corpus of the scene fuzzer: scenes saved by the host core with objects of
// the plug-in (parameters set, a keyed speed, a node table, an instanced object).
#include <cstdio>
#include <string>

#include "cachewriter/WideFile.h"
#include "embedding/NamedParams.h"
#include "host/core/Host.h"
#include "host/ParamBlock.h"
#include "host/ParamBlockDesc.h"
#include "host/TextConvert.h"
#include "plugin/Module.h"
#include "plugin/ZirudadaVozaraClassDesc.h"
#include "plugin/ZirudadaVozaraObject.h"
#include "registry/CacheRegistry.h"

namespace {

ZirudadaVozaraObject* NewObject() {
    return dynamic_cast<ZirudadaVozaraObject*>(
        static_cast<Animatable*>(GetZirudadaVozaraDesc()->Create(FALSE)));
}

// The id of the parameter `name` in the descriptor the class publishes, as a saved scene's
// block holds it.
ParamID Id(const char* name) {
    return quillstream::FindPublishedParam(*GetZirudadaVozaraDesc(), name)->id;
}

bool Save(const std::string& dir, const std::string& name) {
    std::wstring path;
    Utf8ToWide(dir + "/" + name + ".qsscene", path);
    return cachewriter::WriteBytesToFile(path,
                                         hostcore::Host::Get().GetScene().SaveBytes());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    StartModule();
    hostcore::Scene& scene = hostcore::Host::Get().GetScene();
    bool ok = true;

    ZirudadaVozaraObject* a = NewObject();
    INode* first = scene.CreateNode(a, L"Cloth01");
    a->ParamBlock()->SetValue(Id("filename"), 0, L"/nonexistent/quillstream-fuzz/cloth.hmf");
    ok &= Save(dir, "one-object");

    ZirudadaVozaraObject* b = NewObject();
    INode* second = scene.CreateNode(b, L"Cloth02");
    IParamBlock2* pb = b->ParamBlock();
    pb->SetValue(Id("timeType"), 0, 2);
    pb->SetKey(Id("frameScale"), 0, 1.0f);
    pb->SetKey(Id("frameScale"), 4800, 0.5f);
    pb->SetValue(Id("strength"), 0, 2.0f);
    pb->Append(Id("nodeList"), first);
    pb->SetValue(Id("notes"), 0, L"notes \u00e9\u4e2d");
    second->SetSelected(true);
    scene.CreateNode(b, L"Cloth02-instance");
    ok &= Save(dir, "keys-tables-instances");

    scene.Clear();
    EndModule();
    return ok ? 0 : 1;
}
