#pragma once

#include <QString>

#include <utility>
#include <variant>

namespace glimmet {

// A failure that reaches the user: the domain and code identify it, the message is the system's own text.
struct Failure {
    QString domain;
    int code = 0;
    QString message;

    bool operator==(const Failure&) const = default;
};

// The value of an operation that can fail, or its failure; never an exception across the event loop.
template <typename T>
class Result {
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Failure failure) : m_state(std::move(failure)) {}

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<T>(m_state); }
    T& value() & { return std::get<T>(m_state); }
    T&& value() && { return std::get<T>(std::move(m_state)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }

    const Failure& failure() const { return std::get<Failure>(m_state); }

private:
    std::variant<T, Failure> m_state;
};

template <>
class Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_failure(std::move(failure)), m_ok(false) {}

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const Failure& failure() const { return m_failure; }

private:
    Failure m_failure;
    bool m_ok = true;
};

}  // namespace glimmet
