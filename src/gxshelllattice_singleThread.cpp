// gxshelllattice_singleThread.cpp -- the lock hooks of the shell lattice for
// this single-threaded build: every hook does nothing. A build that fills
// cells from several threads would supply real locks in their place.
#include "gxshelllattice.h"

void GxShellLatticeElem::Lock() {}
void GxShellLatticeElem::Unlock() {}

void GxShellLattice::InitLock() {}
void GxShellLattice::DestroyLock() {}
void GxShellLattice::AssignElementLock() {}
void GxShellLattice::DestroyElementLock() {}
void GxShellLattice::LockPlgToCellTable() {}
void GxShellLattice::UnlockPlgToCellTable() {}
