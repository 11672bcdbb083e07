// The embedded resources of this library are registered by their generated initialisers;
// Q_INIT_RESOURCE in the program pulls them in from the static archive.
