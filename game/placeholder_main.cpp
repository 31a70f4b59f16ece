// Temporary game entry until the start-up sequence lands.
int app_main(int, char **) { return 0; }
