// gxtools.h -- umbrella header of the gxtools library: everything a program
// needs, from the base services up to the polygon mesh and its lattice.
#ifndef GXTOOLS_H
#define GXTOOLS_H

// Base services, strings, files, sorting and colours.
#include "gxprintf.h"
#include "gxexception.h"
#include "gxarray.h"
#include "gxstring.h"
#include "gxfile.h"
#include "gxargs.h"
#include "gxsort.h"
#include "gxproperty.h"

// Keyed containers, handles, lists, trees and metadata.
#include "gxarray_edit.h"
#include "gxhash.h"
#include "gxlist.h"
#include "gxlist_memory.h"
#include "gxmemory.h"
#include "gxtree.h"
#include "gxhastextmetadata.h"

// Geometry kernel.
#include "gxgeometry.h"
#include "gxmatrix.h"
#include "gxequation.h"
#include "gxpredefined.h"
#include "gxwizard.h"
#include "gxadvgeometry.h"
#include "gxadvgeometryx.h"
#include "gxgeometry_polygon.h"
#include "gxgeometry_plane.h"
#include "gxgeometry_collision.h"
#include "gxadvgeometry_polygon.h"
#include "gxadvgeometry_sphere.h"
#include "gxclip.h"
#include "gxsword.h"
#include "gxsword_utility.h"

// Polygon mesh.
#include "gxshell.h"
#include "gxshell_store.h"
#include "gxshell_tree.h"
#include "gxshellsearch.h"
#include "gxshell_edgelist.h"
#include "gxshell_boxgrid.h"
#include "gxshell_raygrid.h"

// Solid queries over a mesh.
#include "gxshelllattice.h"
#include "gxshelllattice_octree.h"
#include "gxshellblend.h"
#include "gxshellblend_boolean.h"

#endif
