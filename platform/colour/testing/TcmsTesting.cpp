// The default database, the compiled pipeline's switches, the count of live objects and the
// largest allocation of an instance, for tests.
#include <mutex>

#include "platform/colour/HandleTable.h"
#include "platform/colour/StandIns.h"
#include "platform/colour/TcmsInstance.h"
#include "platform/colour/testing/TcmsTesting.h"

namespace Platform::cms::testing {
namespace {

using stand_ins::DatabaseMode;

void SetDatabase(DatabaseMode mode, const std::string* folder = nullptr, int32_t status = 0) {
    stand_ins::DefaultDatabase& database = stand_ins::TheDefaultDatabase();
    std::lock_guard<std::mutex> lock(database.mutex);
    database.mode = mode;
    if (folder) database.folder = *folder;
    if (mode == DatabaseMode::kStatus) database.status = status;
}

}  // namespace

void SetDefaultDatabase(const std::string& folder) { SetDatabase(DatabaseMode::kFolder, &folder); }
void SetDefaultDatabaseNone() { SetDatabase(DatabaseMode::kNone); }
void SetDefaultDatabaseStatus(int32_t status) { SetDatabase(DatabaseMode::kStatus, nullptr, status); }
void ResetDefaultDatabase() { SetDatabase(DatabaseMode::kColorFolder); }

int32_t LiveObjectCount() { return HandleTable::Get().Count(); }

uint64_t LargestLibraryRequest(uint32_t instance) {
    const std::shared_ptr<TcmsInstance> found = HandleTable::Get().Find<TcmsInstance>(instance);
    return found ? found->LargestRequest() : 0;
}

void SetCompiledPipelines(bool enabled) { stand_ins::compiledPipelines.store(enabled, std::memory_order_relaxed); }
void SetVectorUnitAllowed(bool allowed) { stand_ins::vectorUnitAllowed.store(allowed, std::memory_order_relaxed); }

}  // namespace Platform::cms::testing
