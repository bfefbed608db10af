ON_ERROR($$, e) | catch
ON_ERROR_BLOCK($$) | catch{
BLOCK_BEGIN | {
BLOCK_END | }
NOTHING() | ;
