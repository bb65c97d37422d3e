// Built with every object of the foundation core and the runtime alone, so a core file that
// calls into ui or media fails to link here even when no data maker uses that file.
int main() { return 0; }
