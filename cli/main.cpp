// Stand-in until the command-line tool is built.
int main() { return 0; }
