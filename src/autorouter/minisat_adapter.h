// The escape router talks to its satisfiability solver through MiniSat's interface;
// the solver underneath is CryptoMiniSat with its default options and one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Minisat {

typedef int Var;

class Lit {
public:
  Lit() = default;
  friend Lit mkLit(Var var, bool sign);
  Lit operator~() const
  {
    Lit negated;
    negated.m_code = m_code ^ 1;
    return negated;
  }
  bool operator==(const Lit& other) const { return m_code == other.m_code; }
  bool operator!=(const Lit& other) const { return m_code != other.m_code; }

  // As in MiniSat: twice the variable, plus one when the literal is the negation.
  int Code() const { return m_code; }

private:
  int m_code = -2;
};

// sign set: the literal is true when the variable is false.
inline Lit mkLit(Var var, bool sign = false)
{
  Lit lit;
  lit.m_code = var + var + (sign ? 1 : 0);
  return lit;
}
inline Var var(Lit lit)
{
  return lit.Code() >> 1;
}
inline bool sign(Lit lit)
{
  return (lit.Code() & 1) != 0;
}

class lbool {
public:
  constexpr lbool() = default;
  constexpr explicit lbool(uint8_t value) : m_value(value) {}
  constexpr bool operator==(lbool other) const { return m_value == other.m_value; }
  constexpr bool operator!=(lbool other) const { return m_value != other.m_value; }

private:
  uint8_t m_value = 2;
};

constexpr lbool l_True = lbool(uint8_t(0));
constexpr lbool l_False = lbool(uint8_t(1));
constexpr lbool l_Undef = lbool(uint8_t(2));

// MiniSat's growable array, as far as its callers here use it.
template <class T> class vec {
public:
  void push(const T& item) { m_items.push_back(item); }
  void clear() { m_items.clear(); }
  int size() const { return int(m_items.size()); }
  const T& operator[](int i) const { return m_items[size_t(i)]; }
  T& operator[](int i) { return m_items[size_t(i)]; }
  const std::vector<T>& Items() const { return m_items; }

private:
  std::vector<T> m_items;
};

// Thrown where MiniSat would throw it: the solver could not get the memory it needed.
class OutOfMemoryException {};

class Solver {
public:
  Solver();
  virtual ~Solver();
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;

  // Numbered from 0 in creation order.
  virtual Var newVar();
  int nVars() const { return m_varCount; }
  int nClauses() const { return m_clauseCount; }
  // False once the clauses are known to be contradictory.
  virtual bool addClause(const vec<Lit>& clause);
  bool addClause(Lit p);
  bool addClause(Lit p, Lit q);
  bool addClause(Lit p, Lit q, Lit r);
  virtual bool simplify();
  // Without assumptions or limits; true when satisfiable, and then the model is set.
  virtual bool solve();
  bool okay() const { return m_ok; }
  lbool modelValue(Var x) const;

  // One entry per variable after a successful solve; empty otherwise.
  vec<lbool> model;

private:
  struct tEngine;
  std::unique_ptr<tEngine> m_engine;
  int m_varCount = 0;
  int m_clauseCount = 0;
  bool m_ok = true;
};

} // namespace Minisat
