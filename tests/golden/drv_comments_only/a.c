/* only a comment */
// and a line comment
