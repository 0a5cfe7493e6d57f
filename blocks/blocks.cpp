// Keeps the block library non-empty while every block so far lives in headers.
namespace zorva::blocks {}
