#include "ui/pages/CCameraPropertiesCtrl.h"

#include <QComboBox>

#include "ui/pages/PageSession.h"
#include "ui/profile/ProfileItemManager.h"

namespace TethrixUi {

using TethrixCore::Property;
using TethrixCore::PropertyType;

namespace {

constexpr const char* kFirstKey = "serialString";

PropertyTreeItem* AsPropertyItem(QTreeWidgetItem* item) { return dynamic_cast<PropertyTreeItem*>(item); }

}  // namespace

CCameraPropertiesCtrl::CCameraPropertiesCtrl(PageSession& dialog, QWidget* parent)
    : QTreeWidget(parent), dialog_(dialog) {
    setHeaderHidden(true);
}

CCameraPropertiesCtrl::~CCameraPropertiesCtrl() { ReleaseItems(); }

bool CCameraPropertiesCtrl::LoadProperties() {
    setRootIsDecorated(true);
    const OrxRef<TethrixCore::Camera>& camera = dialog_.CurrentCamera();
    if (!camera) return true;
    const std::vector<OrxRef<Property>> properties = camera->GetPropertyList();
    ProfileItemManager items;
    std::string lastCamera;
    items.GetString(kCameraSerialNumber, lastCamera);
    std::string wanted;
    if (lastCamera == camera->GetName()) items.GetString(kLastPropertyName, wanted);
    if (wanted.empty()) wanted = kFirstKey;

    PropertyTreeItem* group = nullptr;
    QTreeWidgetItem* toSelect = nullptr;
    for (const OrxRef<Property>& property : properties) {
        if (!property) continue;
        const PropertyType type = property->GetType();
        if (type == TethrixCore::kNoValueProperty || !property->IsVisible()) continue;
        if (type == TethrixCore::kGroupProperty) {
            group = new PropertyTreeItem(property);
            group->setText(0, QString::fromStdString(property->GetLabel()));
            addTopLevelItem(group);
            continue;
        }
        if (group == nullptr) {
            listUnusable_ = 1;
            return false;
        }
        auto* item = new PropertyTreeItem(property);
        item->setText(0, QString::fromStdString(property->GetLabel()));
        group->addChild(item);
        if (property->GetKey() == wanted) toSelect = item;
    }
    // A group none of whose members is listed does not appear.
    for (int i = topLevelItemCount() - 1; i >= 0; --i) {
        if (topLevelItem(i)->childCount() == 0) {
            QTreeWidgetItem* empty = takeTopLevelItem(i);
            if (PropertyTreeItem* item = AsPropertyItem(empty)) item->ReleaseProperty();
            delete empty;
        }
    }
    if (toSelect != nullptr) {
        toSelect->parent()->setExpanded(true);
        setCurrentItem(toSelect);
    }
    return true;
}

OrxRef<Property> CCameraPropertiesCtrl::Selected() const {
    const PropertyTreeItem* item = AsPropertyItem(currentItem());
    return item == nullptr ? OrxRef<Property>() : item->Property();
}

PropertyType CCameraPropertiesCtrl::GetType() const {
    const OrxRef<Property> property = Selected();
    return property ? property->GetType() : TethrixCore::kUnknownProperty;
}

std::string CCameraPropertiesCtrl::GetLabel() const {
    const OrxRef<Property> property = Selected();
    return property ? property->GetLabel() : std::string();
}

std::string CCameraPropertiesCtrl::GetTip() const {
    const OrxRef<Property> property = Selected();
    return property ? property->GetTip() : std::string();
}

bool CCameraPropertiesCtrl::IsReadOnly() const {
    const OrxRef<Property> property = Selected();
    return !property || property->IsReadOnly();
}

bool CCameraPropertiesCtrl::NeedsApply() const {
    const OrxRef<Property> property = Selected();
    return property && property->NeedsApply();
}

bool CCameraPropertiesCtrl::GetBool(bool& value) const {
    value = false;
    const OrxRef<Property> property = Selected();
    return property && property->GetType() == TethrixCore::kOnOffProperty && property->GetBoolValue(value);
}

bool CCameraPropertiesCtrl::IsClock() const {
    const OrxRef<Property> property = Selected();
    return property && property->GetType() == TethrixCore::kIntegerProperty && property->GetKey() == "clockSec";
}

bool CCameraPropertiesCtrl::GetInt(int32_t& value) const {
    value = 0;
    const OrxRef<Property> property = Selected();
    return property && property->GetType() == TethrixCore::kIntegerProperty && property->GetIntValue(value);
}

bool CCameraPropertiesCtrl::GetIntRange(int32_t& minimum, int32_t& maximum) const {
    minimum = maximum = 0;
    const OrxRef<Property> property = Selected();
    if (!property || property->GetType() != TethrixCore::kIntegerProperty) return false;
    property->GetRange(minimum, maximum);
    return true;
}

bool CCameraPropertiesCtrl::GetString(std::string& value) const {
    value.clear();
    const OrxRef<Property> property = Selected();
    return property && property->GetType() == TethrixCore::kTextProperty && property->GetStringValue(value);
}

int32_t CCameraPropertiesCtrl::GetMaxTextLength() const {
    const OrxRef<Property> property = Selected();
    if (!property || property->GetType() != TethrixCore::kTextProperty) return 0;
    const int32_t length = property->GetMaxLength();
    return length > 1 ? length - 1 : 0;
}

bool CCameraPropertiesCtrl::GetListIndex(int32_t& index) const {
    index = -1;
    const OrxRef<Property> property = Selected();
    return property && property->GetType() == TethrixCore::kListProperty && property->GetListIndex(index);
}

bool CCameraPropertiesCtrl::FillList(QComboBox& list) const {
    const OrxRef<Property> property = Selected();
    if (!property || property->GetType() != TethrixCore::kListProperty) return false;
    std::vector<std::string> values;
    if (!property->GetListValues(values)) return false;
    const QSignalBlocker quiet(&list);
    for (const std::string& value : values) list.addItem(QString::fromStdString(value));
    int32_t index = -1;
    if (!property->GetListIndex(index)) return false;
    list.setCurrentIndex(index >= 0 && index < list.count() ? index : -1);
    return true;
}

bool CCameraPropertiesCtrl::GetTime(int32_t& value) const {
    value = 0;
    const OrxRef<Property> property = Selected();
    return property && property->GetType() == TethrixCore::kRange5Property && property->GetRange5Value(value);
}

bool CCameraPropertiesCtrl::GetTimeRange(int32_t& minimum, int32_t& maximum) const {
    minimum = maximum = 0;
    const OrxRef<Property> property = Selected();
    if (!property || property->GetType() != TethrixCore::kRange5Property) return false;
    property->GetRange5(minimum, maximum);
    return true;
}

bool CCameraPropertiesCtrl::SetBool(bool value) {
    const OrxRef<Property> property = Selected();
    if (!property || property->IsReadOnly() || property->GetType() != TethrixCore::kOnOffProperty) return false;
    return property->SetBoolValue(value);
}

bool CCameraPropertiesCtrl::SetInt(int32_t value) {
    const OrxRef<Property> property = Selected();
    if (!property || property->IsReadOnly() || property->GetType() != TethrixCore::kIntegerProperty) return false;
    int32_t minimum = 0;
    int32_t maximum = 0;
    property->GetRange(minimum, maximum);
    if (minimum >= maximum) return true;
    if (value < minimum || value > maximum) return false;
    return property->SetIntValue(value);
}

bool CCameraPropertiesCtrl::SetString(const std::string& value) {
    const OrxRef<Property> property = Selected();
    if (!property || property->IsReadOnly() || property->GetType() != TethrixCore::kTextProperty) return false;
    if (int64_t(value.size()) > int64_t{property->GetMaxLength()} - 1) return false;
    return property->SetStringValue(value);
}

bool CCameraPropertiesCtrl::SetListIndex(int32_t index) {
    const OrxRef<Property> property = Selected();
    if (!property || property->IsReadOnly() || property->GetType() != TethrixCore::kListProperty) return false;
    // Only an index of the list: neither "no selection" nor one past its end.
    if (index < 0 || index >= property->GetListCount()) return false;
    return property->SetListIndex(index);
}

bool CCameraPropertiesCtrl::SetTime(int32_t value) {
    const OrxRef<Property> property = Selected();
    if (!property || property->IsReadOnly() || property->GetType() != TethrixCore::kRange5Property) return false;
    int32_t minimum = 0;
    int32_t maximum = 0;
    property->GetRange5(minimum, maximum);
    if (value < minimum || (minimum < maximum && value > maximum)) return false;
    return property->SetRange5Value(value);
}

bool CCameraPropertiesCtrl::ApplyProperties(bool all) {
    if (!all) {
        const OrxRef<Property> property = Selected();
        if (!property) return false;
        property->Apply();
        return true;
    }
    bool complete = true;
    for (int g = 0; g < topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i) {
            const PropertyTreeItem* item = AsPropertyItem(group->child(i));
            if (item == nullptr || !item->Property()) {
                complete = false;
                continue;
            }
            item->Property()->Apply();
        }
    }
    return complete;
}

bool CCameraPropertiesCtrl::RevertProperties(bool all) {
    if (!all) {
        const OrxRef<Property> property = Selected();
        if (!property) return false;
        property->Refresh(1);
        return true;
    }
    for (int g = 0; g < topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i) {
            const PropertyTreeItem* item = AsPropertyItem(group->child(i));
            if (item != nullptr && item->Property()) item->Property()->Refresh(1);
        }
    }
    return true;
}

void CCameraPropertiesCtrl::DropChange() {
    const OrxRef<Property> property = Selected();
    if (property && property->IsModified()) property->Refresh(1);
}

void CCameraPropertiesCtrl::SaveLastProperty() {
    const OrxRef<Property> property = Selected();
    if (!property) return;
    ProfileItemManager items;
    items.WriteString(kCameraSerialNumber, dialog_.CurrentCameraName());
    items.WriteString(kLastPropertyName, property->GetKey());
}

void CCameraPropertiesCtrl::ReleaseItems() {
    for (int g = 0; g < topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i) {
            if (PropertyTreeItem* item = AsPropertyItem(group->child(i))) item->ReleaseProperty();
        }
        if (PropertyTreeItem* item = AsPropertyItem(group)) item->ReleaseProperty();
    }
}

}  // namespace TethrixUi
