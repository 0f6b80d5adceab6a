/* A small library the engine's tests open and close at run time. Its counter starts at zero
   each time it is loaded, so a test can tell a library reloaded from one that stayed mapped. */
static int calls;

int pp_tiny_count(void) { return ++calls; }
