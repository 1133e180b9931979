// The project pages shown inside the editor frame. Each page's own content arrives with its
// screen; until then the route shows the frame alone.
export function ProjectPage({ name }: { name: string }) {
  return <section data-testid={`project-page-${name}`} className="min-h-[40vh]" />;
}
