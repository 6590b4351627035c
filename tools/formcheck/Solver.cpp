// Bare declaration with external linkage; a call needs exactly one definition when linking.
int placeholder_main();
