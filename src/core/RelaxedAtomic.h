#pragma once

#include <atomic>

namespace qs::core
{
// A value written on one thread and read on another where a stale reading costs nothing (a meter
// one tick late): reads and writes are relaxed atomics with the syntax of the plain value.
template <typename T> class RelaxedAtomic
{
public:
    RelaxedAtomic (T initial = T{}) noexcept : value (initial) {}
    RelaxedAtomic (const RelaxedAtomic&) = delete;
    RelaxedAtomic& operator= (const RelaxedAtomic& other) noexcept
    {
        store (other.load());
        return *this;
    }

    RelaxedAtomic& operator= (T newValue) noexcept
    {
        store (newValue);
        return *this;
    }
    operator T() const noexcept { return load(); }

    T load() const noexcept { return value.load (std::memory_order_relaxed); }
    void store (T newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }

private:
    std::atomic<T> value;
    static_assert (std::atomic<T>::is_always_lock_free);
};
} // namespace qs::core
