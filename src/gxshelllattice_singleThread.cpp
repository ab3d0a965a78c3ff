// gxshelllattice_singleThread.cpp -- the lock hooks of the shell lattice for
// this single-threaded build: every hook does nothing, since a lattice
// serves one thread at a time. Real locks here would guard only the cells
// and the polygon-to-cell table; the const queries also write the lattice's
// scratch storage, so they would still not be safe from several threads on
// one lattice.
#include "gxshelllattice.h"

void GxShellLatticeElem::Lock() {}
void GxShellLatticeElem::Unlock() {}

void GxShellLattice::InitLock() {}
void GxShellLattice::DestroyLock() {}
void GxShellLattice::AssignElementLock() {}
void GxShellLattice::DestroyElementLock() {}
void GxShellLattice::LockPlgToCellTable() {}
void GxShellLattice::UnlockPlgToCellTable() {}
