#pragma once
#include "toolkit/sfc_hwnd.h"

// Thin views over the standard controls of a dialog, bound with bind_item.

class sfc_hbutton : public sfc_hwnd {
public:
    // The button type in the low 4 bits of the style: 0 push button, 3 automatic check box,
    // 9 automatic radio button.
    explicit sfc_hbutton(LONG expected_type = BS_PUSHBUTTON) : expected_type_(expected_type) {}
    const wchar_t* class_name() const override { return L"Button"; }

    bool checked() const;
    void set_check(bool on) const;

protected:
    bool accepts_kind(HWND hwnd) const override;

private:
    LONG expected_type_;
};

class sfc_hcheckbox : public sfc_hbutton {
public:
    sfc_hcheckbox() : sfc_hbutton(BS_AUTOCHECKBOX) {}
};

class sfc_heditbox : public sfc_hwnd {
public:
    const wchar_t* class_name() const override { return L"Edit"; }
};

class sfc_hrichedit : public sfc_hwnd {
public:
    const wchar_t* class_name() const override { return L"RichEdit20W"; }
};

class sfc_hstatic : public sfc_hwnd {
public:
    const wchar_t* class_name() const override { return L"Static"; }
};
