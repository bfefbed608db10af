/* Without parentheses after it, IF_OK stays plain text in the initializer. */
int x = IF_OK;
