// Declares one int function and defines nothing, so it generates no code.
int placeholder_main();
