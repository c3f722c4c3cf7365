#pragma once
// The tree of the Properties page: the current camera's listed properties under their groups.
// Every item holds one reference to its property; each accessor works on the selected item
// and fails (false, 0 or empty) when nothing is selected or the item has no property.
#include <QTreeWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "camera_core/Property.h"
#include "foundation/OrxRef.h"

class QComboBox;

namespace TethrixUi {

class PageSession;

class PropertyTreeItem : public QTreeWidgetItem {
public:
    explicit PropertyTreeItem(OrxRef<TethrixCore::Property> property) : property_(std::move(property)) {}
    const OrxRef<TethrixCore::Property>& Property() const { return property_; }
    void ReleaseProperty() { property_.Release(); }

private:
    OrxRef<TethrixCore::Property> property_;
};

class CCameraPropertiesCtrl : public QTreeWidget {
public:
    CCameraPropertiesCtrl(PageSession& dialog, QWidget* parent);
    ~CCameraPropertiesCtrl() override;

    // Fills the tree from the current camera; false, with the list-unusable flag set and
    // nothing inserted, when a listed property comes before any group.
    bool LoadProperties();
    bool ListUnusable() const { return listUnusable_ != 0; }

    TethrixCore::PropertyType GetType() const;
    // The camera clock: an integer of seconds since 1970 (key "clockSec"), shown as date and time.
    bool IsClock() const;
    std::string GetLabel() const;
    std::string GetTip() const;
    bool IsReadOnly() const;
    bool NeedsApply() const;
    bool GetBool(bool& value) const;
    bool GetInt(int32_t& value) const;
    bool GetIntRange(int32_t& minimum, int32_t& maximum) const;
    bool GetString(std::string& value) const;
    int32_t GetMaxTextLength() const;
    bool GetListIndex(int32_t& index) const;
    bool FillList(QComboBox& list) const;
    bool GetTime(int32_t& value) const;
    bool GetTimeRange(int32_t& minimum, int32_t& maximum) const;
    bool SetBool(bool value);
    bool SetInt(int32_t value);
    bool SetString(const std::string& value);
    bool SetListIndex(int32_t index);
    bool SetTime(int32_t value);

    // Apply on the selected property, or on every property below the groups.
    bool ApplyProperties(bool all);
    // Re-reads the selected property, or every property below the groups, dropping changes.
    bool RevertProperties(bool all);
    // Drops a change of the selected property that was set and not applied yet.
    void DropChange();
    // Profile items 1 (the camera) and 0 (the selected property's key).
    void SaveLastProperty();
    void ReleaseItems();

    // The property of the selected item, or null.
    OrxRef<TethrixCore::Property> Selected() const;

private:
    PageSession& dialog_;
    int32_t listUnusable_ = 0;
};

}  // namespace TethrixUi
