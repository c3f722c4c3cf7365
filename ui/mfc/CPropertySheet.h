#pragma once
// A property sheet: a tab widget whose pages get their windows on first activation. A change
// of tab calls OnKillActive on the page left, then builds the new page if needed and calls
// its OnSetActive.
#include <QTabWidget>

#include <string>
#include <vector>

#include "ui/mfc/CWndBase.h"

namespace TethrixUi {

class CPropertyPage;

class CPropertySheet : public QTabWidget, public CWndBase {
public:
    explicit CPropertySheet(QWidget* parent = nullptr);
    ~CPropertySheet() override;

    // The sheet does not own its pages.
    void AddPage(CPropertyPage* page);
    // Adds the pages as tabs and builds the window of page 0 only.
    bool Create(QWidget* parent);
    bool SetActivePage(int index);
    int GetActiveIndex() const { return active_; }
    int GetPageCount() const { return int(pages_.size()); }
    CPropertyPage* GetPage(int index) const;
    // Takes every page out of the sheet without activation calls (before the pages go).
    void DetachPages();
    // The text of each tab (the translated page titles).
    void SetPageTitle(int index, const std::string& title);

protected:
    bool event(QEvent* event) override;

private:
    void OnTabChanged(int index);

    std::vector<CPropertyPage*> pages_;
    int active_ = -1;
    bool created_ = false;
};

}  // namespace TethrixUi
