#pragma once

// Makes "Show Columns" of every data grid open the column chooser (TFrmShowList): the ticked columns
// are kept in show.ini under the grid's section and shown at once. Called once at start-up.
void installColumnChooser();
