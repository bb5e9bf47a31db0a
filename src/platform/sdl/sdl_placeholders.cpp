// not yet built: the SDL2 backend
namespace vorlix {}
