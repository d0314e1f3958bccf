// Placeholder until the builder lands.
int main() { return 2; }
