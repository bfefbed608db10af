/* Still declares b: the source in d2 is not overwritten by a copy. */
int b;
