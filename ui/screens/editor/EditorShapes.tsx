// Still geometric shapes along the top edge, behind the editor's content.
const BORDER = "border-[6px] border-nearly-black";

export function EditorShapes() {
  return (
    <div aria-hidden="true" className="pointer-events-none absolute inset-x-0 top-0 h-72 overflow-hidden">
      <svg className="absolute -left-6 -top-4" width="220" height="150" viewBox="0 0 220 150">
        <polygon points="3,3 217,3 110,147" fill="#1E3A8A" stroke="rgb(12,22,36)" strokeWidth="6" strokeLinejoin="round" />
      </svg>
      <div className={`absolute left-[18%] -top-10 h-24 w-56 bg-shape-purple ${BORDER}`} />
      <div className={`absolute left-[36%] top-6 h-12 w-12 bg-shape-yellow ${BORDER}`} />
      <div className={`absolute right-[30%] -top-6 h-16 w-40 bg-shape-magenta ${BORDER}`} />
      <div className={`absolute right-[22%] top-14 h-9 w-9 bg-shape-yellow ${BORDER}`} />
      <div className={`absolute -right-10 -top-16 h-40 w-40 rounded-full bg-shape-sky ${BORDER}`} />
      <svg className="absolute right-[44%] -top-3" width="120" height="80" viewBox="0 0 120 80">
        <polygon points="3,3 117,3 60,77" fill="#c60077" stroke="rgb(12,22,36)" strokeWidth="6" strokeLinejoin="round" />
      </svg>
    </div>
  );
}
