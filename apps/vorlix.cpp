// not yet built: the windowed game
int main() { return 0; }
