// not yet built: the scripted runner
int main() { return 0; }
