#pragma once
// Data exchange between a window's members and its controls, as UpdateData runs it: with
// `save` the controls' values go into the members and are checked, otherwise the members'
// values are shown. The first value that fails its check shows its message, gets the focus,
// and every exchange after it in the same pass does nothing.
#include <cstdint>
#include <string>
#include <vector>

namespace TethrixUi {

class CWndBase;

class CDataExchange {
public:
    CDataExchange(CWndBase& window, bool save) : window_(window), save_(save) {}

    CWndBase& Window() { return window_; }
    bool Saving() const { return save_; }
    bool Failed() const { return failed_; }
    // Shows `message`, puts the focus on control `id` and ends the pass.
    void Fail(int id, const std::string& message);

private:
    CWndBase& window_;
    bool save_;
    bool failed_ = false;
};

// An edit's or a static's text.
void DdxText(CDataExchange& dx, int id, std::string& value);
// A whole signed decimal number (leading and trailing blanks allowed); anything else, an
// empty text or a value beyond 32 bits fails with "Please enter an integer.".
void DdxInt(CDataExchange& dx, int id, int32_t& value);
// A check box: 0 or 1.
void DdxCheck(CDataExchange& dx, int id, int32_t& value);
// A group of radio buttons: the index of the checked one, -1 for none.
void DdxRadio(CDataExchange& dx, const std::vector<int>& ids, int32_t& value);
// A combo box's selected index, -1 for none.
void DdxCbIndex(CDataExchange& dx, int id, int32_t& value);
// A slider's position; shown, it is kept inside the slider's range.
void DdxSlider(CDataExchange& dx, int id, int32_t& value);

// The text DdxInt reads as a number; false for anything that is not one whole int32.
bool ParseWholeInt(const std::string& text, int32_t& value);

}  // namespace TethrixUi
