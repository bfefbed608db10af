/* Unlike a source holding just a comment, this one gets [FB]. */
int a;
