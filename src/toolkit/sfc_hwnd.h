#pragma once
#include <windows.h>

#include <string>

// A view of a window: binding never creates and destruction never destroys the window. Every
// operation but binding requires a bound handle; calling one on an unbound object aborts.
class sfc_hwnd {
public:
    sfc_hwnd() = default;
    sfc_hwnd(const sfc_hwnd&) = delete;
    sfc_hwnd& operator=(const sfc_hwnd&) = delete;
    virtual ~sfc_hwnd() = default;

    // The window class a window must have to be bound to this object; null accepts any window.
    virtual const wchar_t* class_name() const { return nullptr; }

    // Binds the object, without subclassing, to the dialog's control `id`, whose class must be
    // class_name() exactly. Binding twice or to a control of another class aborts.
    void bind_item(HWND dialog, int id);

    HWND get() const { return hwnd_; }
    bool is_bound() const { return hwnd_ != nullptr; }

    std::wstring get_class_name() const;
    std::wstring get_text() const;
    void set_text(const std::wstring& text) const;
    HWND get_parent() const;
    LONG get_style() const;
    LONG get_ex_style() const;
    void set_style(LONG style) const;
    void set_ex_style(LONG style) const;
    void add_style(LONG bits) const;
    void add_ex_style(LONG bits) const;
    bool is_visible() const;
    RECT client_rect() const;
    // In screen coordinates, or in the client coordinates of `reference` when one is given.
    RECT window_rect(HWND reference = nullptr) const;
    void set_position(UINT flags, const RECT* rect = nullptr) const;
    void move(const RECT& rect) const;
    void show(int command) const;
    void enable(bool on) const;
    void focus() const;
    void redraw(UINT flags) const;
    HWND item(int id) const;
    LRESULT send(UINT msg, WPARAM wparam = 0, LPARAM lparam = 0) const;
    void bring_to_front() const;

protected:
    // A window of another kind than the wrapper expects aborts, as a wrong class does.
    virtual bool accepts_kind(HWND) const { return true; }
    // Stores the handle; the object must not be bound yet.
    void bind(HWND hwnd);
    HWND bound() const;

private:
    HWND hwnd_ = nullptr;
};
