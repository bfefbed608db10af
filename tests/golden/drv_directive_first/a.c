/*
 * The directive comes before any declaration, so it decides where [FB] goes.
 */
#include <stdio.h>
int a;
