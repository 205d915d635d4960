// Per-window state of a control class, made at WM_NCCREATE and dropped at WM_NCDESTROY.
#pragma once
#include <memory>
#include <mutex>
#include <unordered_map>

#include "windows.h"

namespace ctl {

template <class T>
class StateMap {
public:
    T* Get(HWND hwnd) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = map_.find(hwnd);
        return it == map_.end() ? nullptr : it->second.get();
    }
    T* Create(HWND hwnd) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto& slot = map_[hwnd];
        slot = std::make_unique<T>();
        return slot.get();
    }
    // The state leaves the map first, then dies (outside the lock).
    void Erase(HWND hwnd) {
        std::unique_ptr<T> dying;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = map_.find(hwnd);
            if (it == map_.end()) return;
            dying = std::move(it->second);
            map_.erase(it);
        }
    }

private:
    std::mutex mutex_;
    std::unordered_map<HWND, std::unique_ptr<T>> map_;
};

// The states of one control class, for as long as the program runs.
template <class T>
StateMap<T>& OwnStates() {
    static StateMap<T>& states = *new StateMap<T>();
    return states;
}

// The common skeleton of a control's window procedure: state made on WM_NCCREATE, handler called
// while the state lives, state dropped after WM_NCDESTROY. A class whose states other windows look
// up names its own map.
template <class T, LRESULT (*Handler)(HWND, T&, UINT, WPARAM, LPARAM), StateMap<T>& (*States)() = OwnStates<T>>
LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    StateMap<T>& states = States();
    T* st = states.Get(hwnd);
    if (msg == WM_NCCREATE && !st) st = states.Create(hwnd);
    if (!st) return DefWindowProcA(hwnd, msg, wp, lp);
    const LRESULT r = Handler(hwnd, *st, msg, wp, lp);
    if (msg == WM_NCDESTROY) states.Erase(hwnd);
    return r;
}

}  // namespace ctl
