#pragma once
// A driver plug-in bound to its module: the entry-point table, the plug-in session, and the
// rules that make a module a camera driver, an image reader, or neither.
// Users call the entry points through the table, passing GetSession() where one is needed.
#include <string>

#include "foundation/BBProcs_struct.h"
#include "foundation/LoadableModule.h"
#include "foundation/OrxRef.h"

namespace PictavelCore {

class BBPlugIn : public BBProcs_struct, public OrxRefCount<OrxMutex> {
public:
    explicit BBPlugIn(const OrxRef<LoadableModule>& module) : module_(module) {}
    // Terminates a held session, then lets go of the module (the last hold unloads it). When the
    // session would not end, it is dropped and the module stays loaded for good.
    ~BBPlugIn() override;
    BBPlugIn(const BBPlugIn&) = delete;
    BBPlugIn& operator=(const BBPlugIn&) = delete;

    // Loads the module, resolves every slot and answers whether the plug-in is valid: the ten
    // required entry points, and a camera driver or an image reader.
    bool Load();
    bool IsCameraDriver() const;
    bool IsImageReader() const;

    // QLNXInitialize with mode 0 into the session; its status (0 = success). A session still
    // held is terminated first; when that fails, its status is the answer and it stays held.
    // 101 without calling when the module lacks QLNXInitialize or QLNXTerminate.
    QLNXStatus Initialize();
    // QLNXTerminate of a held session, which is cleared on success; 0 without a session.
    QLNXStatus Terminate();

    QLNXRef GetSession() const { return session_; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    const OrxRef<LoadableModule>& GetModule() const { return module_; }

private:
    bool HasRequiredEntries() const;

    OrxRef<LoadableModule> module_;
    QLNXRef session_ = 0;
    std::string name_;
};

}  // namespace PictavelCore
