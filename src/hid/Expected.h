#pragma once
// What an operation gives back: its value, or the failure that stopped it.
// Every device operation answers with one, so a failure travels up with the
// call that met it instead of waiting in a member for someone to ask.

#include <optional>
#include <utility>
#include <variant>

#include "hid/DeviceFailure.h"

template <class T, class E = DeviceFailure>
class [[nodiscard]] Expected {
public:
    Expected(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Expected(E failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

    bool HasValue() const { return m_state.index() == 0; }
    explicit operator bool() const { return HasValue(); }
    // Only when HasValue().
    const T& Value() const { return std::get<0>(m_state); }
    const T& operator*() const { return Value(); }
    // Only when !HasValue().
    const E& Failure() const { return std::get<1>(m_state); }

private:
    std::variant<T, E> m_state;
};

// An operation that has no value: it was done, or it failed.
template <class E>
class [[nodiscard]] Expected<void, E> {
public:
    Expected() = default;
    Expected(E failure) : m_failure(std::move(failure)) {}

    bool HasValue() const { return !m_failure.has_value(); }
    explicit operator bool() const { return HasValue(); }
    // Only when !HasValue().
    const E& Failure() const { return *m_failure; }
    // The failure, if any, as an optional.
    const std::optional<E>& FailureIfAny() const { return m_failure; }

private:
    std::optional<E> m_failure;
};
