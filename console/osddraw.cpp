// Drawing the console over the view through a table of replaceable routines.
#include "console.h"
#include "osdstate.h"

namespace {

int32_t defaultcolumns(int32_t width) { return width / 8 - 1; }
int32_t defaultrows(int32_t height) { return height / 8; }

OSDDrawRoutines routines;

}  // namespace

void OSD_SetDrawRoutines(const OSDDrawRoutines &r) { routines = r; }
int32_t OSD_ColumnsForWidth(int32_t width) {
    return routines.columnsforwidth ? routines.columnsforwidth(width) : defaultcolumns(width);
}
int32_t OSD_RowsForHeight(int32_t height) {
    return routines.rowsforheight ? routines.rowsforheight(height) : defaultrows(height);
}
void OSD_SetVisible(int32_t flag) { osd::text().visible = flag != 0; }
void OSD_Render() {}
void OSD_SetColours(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
