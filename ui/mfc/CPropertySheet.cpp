#include "ui/mfc/CPropertySheet.h"

#include "ui/mfc/CPropertyPage.h"
#include "ui/mfc/ErrorBoundary.h"

namespace TethrixUi {

CPropertySheet::CPropertySheet(QWidget* parent) : QTabWidget(parent), CWndBase(static_cast<QWidget&>(*this)) {}

CPropertySheet::~CPropertySheet() { DetachPages(); }

void CPropertySheet::DetachPages() {
    // The pages belong to their owner: take them out so the tab widget does not delete them,
    // and so that no tab change reaches a page that is going.
    const QSignalBlocker quiet(this);
    while (count() > 0) {
        QWidget* page = widget(0);
        removeTab(0);
        if (page != nullptr) page->setParent(nullptr);
    }
    pages_.clear();
    active_ = -1;
}

void CPropertySheet::AddPage(CPropertyPage* page) { pages_.push_back(page); }

bool CPropertySheet::Create(QWidget* parent) {
    if (created_) return true;
    if (parent != nullptr) setParent(parent);
    created_ = true;
    {
        const QSignalBlocker quiet(this);
        for (CPropertyPage* page : pages_) addTab(page, QString());
    }
    connect(this, &QTabWidget::currentChanged,
            [this](int index) { Guarded("tab change", [&] { OnTabChanged(index); }); });
    SetHasWindow(true);
    if (!pages_.empty()) {
        setCurrentIndex(0);
        active_ = 0;
        pages_[0]->EnsureWindow();
        Guarded("OnSetActive", [&] { pages_[0]->OnSetActive(); });
    }
    return true;
}

bool CPropertySheet::SetActivePage(int index) {
    if (index < 0 || index >= GetPageCount()) return false;
    if (index == active_) return true;
    setCurrentIndex(index);
    return true;
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? pages_[size_t(index)] : nullptr;
}

void CPropertySheet::SetPageTitle(int index, const std::string& title) {
    if (index >= 0 && index < count()) setTabText(index, QString::fromStdString(title));
}

void CPropertySheet::OnTabChanged(int index) {
    if (index == active_ || index < 0 || index >= GetPageCount()) return;
    if (CPropertyPage* old = GetPage(active_)) old->OnKillActive();
    active_ = index;
    CPropertyPage* page = pages_[size_t(index)];
    page->EnsureWindow();
    page->OnSetActive();
}

bool CPropertySheet::event(QEvent* event) {
    if (HandleBaseEvent(event)) return true;
    return QTabWidget::event(event);
}

}  // namespace TethrixUi
