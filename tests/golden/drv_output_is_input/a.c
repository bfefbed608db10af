/* This source must still hold the same line after the run. */
int a;
